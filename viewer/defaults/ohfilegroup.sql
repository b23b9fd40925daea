-- Default settings of the viewer's second file group (ohfilegroup.dat): a parameter
-- database laid out as tfilegroup.dat.
-- The rule's pattern splits names such as host_20160313.log into a prefix
-- (matched against the filter), year, month and day.

BEGIN;

-- The tables of a parameter database, as in tools/ordoparam/examples/example.sql.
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

-- The version of this file: a newer default replaces an older user copy.
CREATE TABLE SQLiteDbVersionT (
    ver_maj INTEGER NOT NULL,
    ver_min INTEGER NOT NULL
);
INSERT INTO SQLiteDbVersionT VALUES (1, 0);

INSERT INTO param_group VALUES (1, 'RULE', 'File Name Rule', 'How file names are split');
INSERT INTO param_group VALUES (2, 'GROUP', 'File Group', 'The last choices of the file-group dialog');

-- param_id, code name, display name, description,
-- allow_multiple_enum_values, is_advanced, is_array, is_read_only, is_write_only,
-- is_hidden, is_password, is_path, is_encrypted, is_multiline, param_type_id, group_id
INSERT INTO parameter VALUES (1, 'REGEX_PATTERN', 'Group Pattern',
    'Regular expression pattern used to match filenames. Regular expressions syntax used here is Perl-like.  '
    || 'The pattern given here should define "captures", which will be interpreted as "filter match", '
    || '"year match" "month match" and "day match". The order of matches is defined by "Filter match", '
    || '"Year match", "Month match" and "Day match" parameters.  All this information is necessary for SORVI '
    || 'to parse file name and extract date information from file name.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
INSERT INTO parameter VALUES (2, 'FILTER_MATCH', 'Filter match',
    'This parameter specifies which of the matches defined in' || char(10)
    || '"Group Pattern" parameter defines the part of file name, which is' || char(10)
    || 'matched against "Filter" field of SORVI "File Group Selection" dialog.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (3, 'YEAR_MATCH', 'Year match',
    'This parameter specifies which of the matches defined in' || char(10)
    || '"Group Pattern" parameter defines the part of file name, which is' || char(10)
    || 'interpreted as year specification.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (4, 'MONTH_MATCH', 'Month match',
    'This parameter specifies which of the matches defined in' || char(10)
    || '"Group Pattern" parameter defines the part of file name, which is' || char(10)
    || 'interpreted as month specification.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (5, 'DAY_MATCH', 'Day match',
    'This parameter specifies which of the matches defined in' || char(10)
    || '"Group Pattern" parameter defines the part of file name, which is' || char(10)
    || 'interpreted as day specification.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (6, 'G_DIRECTORY', 'Group directory', '', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 2);
INSERT INTO parameter VALUES (7, 'G_FILTER', 'Group filter', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2);
INSERT INTO parameter VALUES (8, 'G_NOT_OLDER', 'Not Older', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (9, 'G_DATE_FROM', 'Date from', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (10, 'G_DATE_TO', 'Date to', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);

INSERT INTO param_value_set VALUES (1, 'GLOBAL');

-- Every key has a value: the dialog writes only values that exist.
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    VALUES (1, 1, '^(.+)_([0-9]{4})([0-9]{2})([0-9]{2})\.log$', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (2, 1, '0', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (3, 1, '1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (4, 1, '2', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (5, 1, '3', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (6, 1, '', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (7, 1, '', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (8, 1, '-1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (9, 1, '-1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (10, 1, '-1', '');

COMMIT;
