-- Default report settings of the viewer (export_settings.dat): a parameter database.

BEGIN;

.read common/param_tables.sql
INSERT INTO SQLiteDbVersionT VALUES (1, 0);

INSERT INTO param_group VALUES (1, 'REPORT', 'Report', 'Kind of report');
INSERT INTO param_group VALUES (2, 'CSV', 'CSV File', 'Fields of a CSV report');
INSERT INTO param_group VALUES (3, 'TEXT_TABLE', 'Text Table', 'Layout of a text-table report');

-- param_id, code name, display name, description,
-- allow_multiple_enum_values, is_advanced, is_array, is_read_only, is_write_only,
-- is_hidden, is_password, is_path, is_encrypted, is_multiline, param_type_id, group_id
INSERT INTO parameter VALUES (1, 'REPORT_TYPE', 'Report type',
    'Write the report as a CSV file or as a text table.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
INSERT INTO parameter VALUES (2, 'CSV_SEPARATOR', 'Field separator',
    'Character between the fields of a CSV line.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2);
INSERT INTO parameter VALUES (3, 'CSV_QUOTA', 'Quote character',
    'Character around a CSV field that holds the separator or the quote.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2);
INSERT INTO parameter VALUES (4, 'TR_SHOW_BORDERS', 'Show borders',
    'Draw the borders of the table.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (5, 'TR_USE_FORM_FEED', 'Use form feed',
    'End every page with a form feed.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (6, 'TR_PRINT_HEAD', 'Print header',
    'Print the column headers.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (7, 'TR_MAX_LINE_WIDTH', 'Maximal line width',
    'Characters in one line of the table; wider columns are narrowed to fit.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (8, 'TR_MAX_COLUMN_WIDTH', 'Maximal column width',
    'Characters in one column at most.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (9, 'TR_MIN_COLUMN_WIDTH', 'Minimal column width',
    'Characters that a column keeps when it is narrowed to fit the line.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (10, 'TR_LINE_PER_PAGE', 'Lines per page',
    'Lines of one page of the table.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (11, 'TR_PRINT_PAGE_NUMBER', 'Print page numbers',
    'Print the number of every page.', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
INSERT INTO parameter VALUES (12, 'TR_USE_PAGES', 'Use pages',
    'Split the table into pages; without pages there are no form feeds and no page numbers.',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);

INSERT INTO param_enum VALUES (1, 'CSV', '0');
INSERT INTO param_enum VALUES (1, 'Text table', '1');
INSERT INTO param_enum SELECT param_id, 'No', '0' FROM parameter WHERE param_id IN (4, 5, 6, 11, 12);
INSERT INTO param_enum SELECT param_id, 'Yes', '1' FROM parameter WHERE param_id IN (4, 5, 6, 11, 12);

INSERT INTO param_range VALUES (7, '1', '100000');
INSERT INTO param_range VALUES (8, '1', '100000');
INSERT INTO param_range VALUES (9, '1', '100000');
INSERT INTO param_range VALUES (10, '1', '100000');

INSERT INTO param_value_set VALUES (1, 'GLOBAL');

INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (1, 1, '1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (2, 1, ',', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (3, 1, '"', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (4, 1, '1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (5, 1, '0', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (6, 1, '1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (7, 1, '2000', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (8, 1, '200', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (9, 1, '3', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (10, 1, '60', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (11, 1, '1', '');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES (12, 1, '1', '');

COMMIT;
