-- Default file-group settings of the viewer (tfilegroup.dat): a parameter database.
-- The rule's pattern splits names such as host_20160313.log into a prefix
-- (matched against the filter), year, month and day.

BEGIN;

.read common/param_tables.sql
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
