-- Parameter database for the end-to-end tests of ordoparam.

BEGIN;

CREATE TABLE param_group (
    group_id           INTEGER NOT NULL PRIMARY KEY,
    group_code_name    VARCHAR2(32) NOT NULL UNIQUE,
    group_display_name VARCHAR2(128),
    group_description  VARCHAR2(4000)
);
CREATE TABLE parameter (
    param_id                   INTEGER NOT NULL PRIMARY KEY,
    param_code_name            VARCHAR2(128) NOT NULL UNIQUE,
    param_display_name         VARCHAR2(128),
    description                VARCHAR2(2048),
    allow_multiple_enum_values INTEGER,
    is_advanced                INTEGER,
    is_array                   INTEGER,
    is_read_only               INTEGER,
    is_write_only              INTEGER,
    is_hidden                  INTEGER,
    is_password                INTEGER,
    is_path                    INTEGER,
    is_encrypted               INTEGER,
    is_multiline               INTEGER,
    param_type_id              INTEGER,
    group_id                   INTEGER REFERENCES param_group (group_id)
);
CREATE TABLE param_enum (
    param_id   INTEGER REFERENCES parameter (param_id),
    enum_name  VARCHAR2(64),
    enum_value VARCHAR2(4000)
);
CREATE TABLE param_range (
    param_id  INTEGER REFERENCES parameter (param_id),
    min_value VARCHAR2(4000),
    max_value VARCHAR2(4000)
);
CREATE TABLE param_value_set (
    param_set_id   INTEGER NOT NULL PRIMARY KEY,
    param_set_name VARCHAR2(128) NOT NULL UNIQUE
);
CREATE TABLE param_value (
    value_id     INTEGER NOT NULL PRIMARY KEY,
    param_id     INTEGER NOT NULL REFERENCES parameter (param_id),
    param_set_id INTEGER NOT NULL,
    param_value  VARCHAR2(4000),
    value_index  VARCHAR2(512),
    UNIQUE (param_id, param_set_id)
);

INSERT INTO param_group VALUES (1, 'main', 'Main', '');

-- param_id, code name, display name, description,
-- allow_multiple_enum_values, is_advanced, is_array, is_read_only, is_write_only,
-- is_hidden, is_password, is_path, is_encrypted, is_multiline, param_type_id, group_id
INSERT INTO parameter VALUES (1, 'Port', 'Port', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (2, 'PortRange', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
INSERT INTO parameter VALUES (3, 'MaxPort', 'Max port', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (4, 'Name', 'Server name', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
INSERT INTO parameter VALUES (5, 'Secret', 'Secret', '', 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1);
INSERT INTO parameter VALUES (6, 'Crypt', 'Crypt', '', 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1);
INSERT INTO parameter VALUES (7, 'Level', 'Level', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (8, 'Path', 'Path', '', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1);
INSERT INTO parameter VALUES (9, 'Start', 'Start', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1);
INSERT INTO parameter VALUES (10, 'Blob', 'Blob', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1);
INSERT INTO parameter VALUES (11, 'Motd', 'Message', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1);
INSERT INTO parameter VALUES (12, 'Spare', 'Spare', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);

INSERT INTO param_range VALUES (1, '1', '65535');
INSERT INTO param_enum VALUES (7, 'Low', '1');
INSERT INTO param_enum VALUES (7, 'Medium', '2');
INSERT INTO param_enum VALUES (7, 'High', '3');

INSERT INTO param_value_set VALUES (1, 'GLOBAL');
INSERT INTO param_value_set VALUES (2, 'A');
INSERT INTO param_value_set VALUES (3, 'B');

-- value_id, param_id, param_set_id, param_value, value_index
INSERT INTO param_value VALUES (1, 1, 1, '80', '');
INSERT INTO param_value VALUES (2, 2, 1, '1-2', '');
INSERT INTO param_value VALUES (3, 3, 1, '100', '');
INSERT INTO param_value VALUES (4, 4, 1, 'it''s', '');
INSERT INTO param_value VALUES (5, 5, 1, 's3cret', '');
INSERT INTO param_value VALUES (6, 6, 1, 'abcd', '');
INSERT INTO param_value VALUES (7, 7, 1, '2', '');
INSERT INTO param_value VALUES (8, 8, 1, 'C:\new\table', '');
INSERT INTO param_value VALUES (9, 9, 1, '2024-01-07 02:00.00', '');
INSERT INTO param_value VALUES (10, 10, 1, '0a0b', '');
INSERT INTO param_value VALUES (11, 11, 1, 'Hello' || char(10) || 'World  ', '');
INSERT INTO param_value VALUES (12, 12, 1, '5', '');
INSERT INTO param_value VALUES (13, 1, 2, '81', '');
INSERT INTO param_value VALUES (14, 4, 3, 'B name', '');

COMMIT;
