-- The tables of a parameter database (as in tools/ordoparam/examples/example.sql)
-- and the version table; read by each parameter-file script.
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
