-- Default filter database of the viewer (filtersdb.db): saved filters, one of them the default.

BEGIN;

CREATE TABLE SQLiteDbVersionT (
    ver_maj INTEGER NOT NULL,
    ver_min INTEGER NOT NULL
);
INSERT INTO SQLiteDbVersionT (ver_maj, ver_min) VALUES (1, 0);

-- Times are seconds since 1970 in 64 bits; NULL where a criterion is unset.
CREATE TABLE tel_filter (
    id                INTEGER PRIMARY KEY,
    filter_name       TEXT NOT NULL UNIQUE,
    filter_is_default INTEGER NOT NULL DEFAULT 0,
    remote            TEXT,
    local             TEXT,
    entry             TEXT,
    added_before      INTEGER,
    added_after       INTEGER,
    not_older_than    INTEGER NOT NULL DEFAULT -1,
    app_type_mask     INTEGER NOT NULL DEFAULT 0,
    mode_type_mask    INTEGER NOT NULL DEFAULT 0
);
-- At most one default.
CREATE UNIQUE INDEX tel_filter_default ON tel_filter (filter_is_default) WHERE filter_is_default = 1;

CREATE TABLE tel_event_type (
    tel_filter_id INTEGER NOT NULL,
    type          INTEGER NOT NULL
);
CREATE INDEX tel_event_type_filter ON tel_event_type (tel_filter_id);

-- No criteria: every entry passes.
INSERT INTO tel_filter (id, filter_name, filter_is_default) VALUES (1, 'Default', 1);

COMMIT;
