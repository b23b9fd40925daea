-- Default session database of the viewer (sessionsdb.db): saved sessions, one of them the default.

BEGIN;

CREATE TABLE SQLiteDbVersionT (
    ver_maj INTEGER NOT NULL,
    ver_min INTEGER NOT NULL
);
INSERT INTO SQLiteDbVersionT (ver_maj, ver_min) VALUES (1, 0);

CREATE TABLE tel_sessions (
    session_id   INTEGER PRIMARY KEY,
    session_name TEXT NOT NULL UNIQUE,
    is_default   INTEGER NOT NULL DEFAULT 0
);
-- At most one default.
CREATE UNIQUE INDEX tel_sessions_default ON tel_sessions (is_default) WHERE is_default = 1;

-- Source rows are read in the order they were stored (rowid).
CREATE TABLE tavo_file_source (
    session_id INTEGER NOT NULL,
    source     TEXT NOT NULL
);
CREATE INDEX tavo_file_source_session ON tavo_file_source (session_id);

CREATE TABLE tavo_syslog_source (
    session_id INTEGER NOT NULL,
    source     TEXT NOT NULL
);
CREATE INDEX tavo_syslog_source_session ON tavo_syslog_source (session_id);

-- ODBC source URIs; their "pass" values are stored protected ("enc1.").
CREATE TABLE tavo_odbc_source (
    session_id INTEGER NOT NULL,
    source     TEXT NOT NULL
);
CREATE INDEX tavo_odbc_source_session ON tavo_odbc_source (session_id);

-- No sources.
INSERT INTO tel_sessions (session_id, session_name, is_default) VALUES (1, 'Default', 1);

COMMIT;
