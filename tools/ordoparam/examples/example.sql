-- Example parameter database of an Ordo Server.
-- Build it with:  sqlite3 example.db < example.sql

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

-- Set and value ids are numbered by the database.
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

CREATE TABLE param_refdef (
    par_ref_id     INTEGER NOT NULL PRIMARY KEY,
    param_id       INTEGER REFERENCES parameter (param_id),
    table_name     VARCHAR2(255),
    ref_column     INTEGER,
    value_column   INTEGER,
    display_column INTEGER
);

INSERT INTO param_group VALUES (1, 'general', 'General', 'Server identity and licence');
INSERT INTO param_group VALUES (2, 'network', 'Network', 'Listening ports and session limits');
INSERT INTO param_group VALUES (3, 'logging', 'Logging', 'Event log settings');
INSERT INTO param_group VALUES (4, 'security', 'Security', 'Certificates and credentials');

-- param_id, code name, display name, description,
-- allow_multiple_enum_values, is_advanced, is_array, is_read_only, is_write_only,
-- is_hidden, is_password, is_path, is_encrypted, is_multiline, param_type_id, group_id
INSERT INTO parameter VALUES (1, 'ServerName', 'Server name', 'Name shown to connecting users',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
INSERT INTO parameter VALUES (2, 'WelcomeText', 'Welcome text', 'Text shown after login',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1);
INSERT INTO parameter VALUES (3, 'LicenseExpiry', 'Licence expiry', 'End of the licence period',
    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 1);
INSERT INTO parameter VALUES (4, 'ListenPort', 'Listen port', 'TCP port for client connections',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (5, 'MaxSessions', 'Maximum sessions', 'Sessions accepted at the same time',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (6, 'MaintenanceStart', 'Maintenance start', 'Start of the weekly maintenance window',
    0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2);
INSERT INTO parameter VALUES (7, 'LogLevel', 'Log level', 'Amount of detail written to the event log',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (8, 'LogPath', 'Log folder', 'Folder of the event log files',
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 3);
INSERT INTO parameter VALUES (9, 'TraceFlags', 'Trace flags', 'Internal trace mask for support',
    0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (10, 'CertFingerprint', 'Certificate fingerprint', 'SHA-1 fingerprint of the server certificate',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4);
INSERT INTO parameter VALUES (11, 'DbPassword', 'Database password', 'Password of the audit database account',
    0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 4);

INSERT INTO param_range VALUES (1, '1', '64');
INSERT INTO param_range VALUES (4, '1', '65535');
INSERT INTO param_range VALUES (5, '1', '500');
INSERT INTO param_range VALUES (6, '2020-01-01 00:00.00', '2037-12-31 23:59.59');

INSERT INTO param_enum VALUES (7, 'Off', '0');
INSERT INTO param_enum VALUES (7, 'Errors', '1');
INSERT INTO param_enum VALUES (7, 'Warnings', '2');
INSERT INTO param_enum VALUES (7, 'Information', '3');
INSERT INTO param_enum VALUES (7, 'Debug', '4');

INSERT INTO param_value_set (param_set_name) VALUES ('GLOBAL');
INSERT INTO param_value_set (param_set_name) VALUES ('SiteNorth');
INSERT INTO param_value_set (param_set_name) VALUES ('SiteSouth');

-- GLOBAL holds a value of every parameter.
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 1, param_set_id, 'Ordo Server', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 2, param_set_id, 'Welcome to the Ordo Server.' || char(10) || 'Authorised use only.', ''
    FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 3, param_set_id, '2026-06-30 23:59.59', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 4, param_set_id, '4900', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 5, param_set_id, '100', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 6, param_set_id, '2024-01-07 02:00.00', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 7, param_set_id, '2', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 8, param_set_id, '/var/log/ordo', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 9, param_set_id, '0x00000000', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 10, param_set_id, '3c9a1f0e7b42d8566a0f9e13c2b7d4e0a1958f62', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';
-- Stored in enciphered form; it cannot be read without the server's key.
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 11, param_set_id, '5e0c7a93b1d24f68a0e39c17d5b28e4f90a6c3', '' FROM param_value_set WHERE param_set_name = 'GLOBAL';

-- The sites override a few values.
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 1, param_set_id, 'Ordo North', '' FROM param_value_set WHERE param_set_name = 'SiteNorth';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 5, param_set_id, '250', '' FROM param_value_set WHERE param_set_name = 'SiteNorth';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 7, param_set_id, '3', '' FROM param_value_set WHERE param_set_name = 'SiteNorth';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 1, param_set_id, 'Ordo South', '' FROM param_value_set WHERE param_set_name = 'SiteSouth';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 4, param_set_id, '4901', '' FROM param_value_set WHERE param_set_name = 'SiteSouth';
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT 8, param_set_id, '/srv/ordo/logs', '' FROM param_value_set WHERE param_set_name = 'SiteSouth';

COMMIT;
