-- Default settings of the viewer (sorviconfig.dat): a parameter database.

BEGIN;

.read common/param_tables.sql
INSERT INTO SQLiteDbVersionT VALUES (1, 0);

INSERT INTO param_group VALUES (1, 'COLUMNS', 'Show/Hide Columns', NULL);
INSERT INTO param_group VALUES (2, 'GENERAL', ' ', NULL);

-- param_id, code name, display name, description,
-- allow_multiple_enum_values, is_advanced, is_array, is_read_only, is_write_only,
-- is_hidden, is_password, is_path, is_encrypted, is_multiline, param_type_id, group_id
INSERT INTO parameter VALUES (1, 'SHOW_NO_COLUMN', 'Show ''Number'' column',
    'Specify if column ''No'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (2, 'SHOW_PARTNER_COLUMN', 'Show ''Partner'' column',
    'Specify if column ''Partner'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (3, 'SHOW_TIME_COLUMN', 'Show ''Timestamp'' Column',
    'Specify if column ''Timestamp'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (4, 'SHOW_SOURCE_COLUMN', 'Show ''Source'' Column',
    'Specify if column ''Source'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (5, 'SHOW_EVENT_COLUMN', 'Show ''Event'' Column',
    'Specify if column ''Event'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (6, 'SHOW_LOG_SOURCE_COLUMN', 'Show ''Log Source'' Column',
    'Specify if column ''Log Source'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (7, 'SHOW_CLASS_COLUMN', 'Show ''Class'' Column',
    'Specify if column ''Class'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (8, 'SHOW_LOG_FILE_COLUMN', 'Show ''Log File'' Column',
    'Specify if column ''Log File'' should be visible.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (9, 'USE_SQLITE_STORAGE', 'Use SQLite database',
    'If you set value to ''Yes'' application will filter log events using internally SQLite database.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (10, 'AUTOLOAD_DEFAULT_FILTER', 'Auto-load default filter.',
    'Specify if every opened session should be filtered by filter marked as default',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (11, 'AUTOLOAD_DEFAULT_SESSION', 'Auto-load default session on start.',
    'Specify if default session should be automatically loaded after application start.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (12, 'CHOOSE_LANGUAGE', 'Choose Language', 'Choose application language',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
INSERT INTO parameter VALUES (13, 'TAVO_PATH', 'Default Tavo Log path', 'Default path to tavo log files',
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 2);

-- The eleven flags count as true above 0.
INSERT INTO param_enum SELECT param_id, 'No', '0' FROM parameter WHERE param_id BETWEEN 1 AND 11;
INSERT INTO param_enum SELECT param_id, 'Yes', '1' FROM parameter WHERE param_id BETWEEN 1 AND 11;
INSERT INTO param_enum VALUES (12, 'English', '1');
INSERT INTO param_enum VALUES (12, 'German', '2');

INSERT INTO param_value_set VALUES (1, 'GLOBAL');

-- Every parameter has a value: the viewer writes only values that exist.
INSERT INTO param_value (param_id, param_set_id, param_value, value_index)
    SELECT param_id, 1, '1', '' FROM parameter WHERE param_id BETWEEN 1 AND 11 AND param_id <> 9;
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (9, 1, '0', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (12, 1, '1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (13, 1, '', '');

COMMIT;
