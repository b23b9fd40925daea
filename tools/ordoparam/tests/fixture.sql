-- Rows of the parameter database for the end-to-end tests of ordoparam; the
-- tests create its tables from ../examples/example.sql first, in the
-- transaction that the COMMIT at the end closes.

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
