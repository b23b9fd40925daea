-- Event table of the security server for the SQLite ODBC driver.
-- Every EventType prefix (*, H, G and one other) and category (CON, SES, ACT,
-- SEC, CFG, GW), hosts in mixed case, NULL Created, SerialNo and Description,
-- rows on and beside the date bounds the tests use, rows relative to now for
-- the age limit, and a Description longer than the 2,000 bytes bound, of which 500 characters are kept.
DROP TABLE IF EXISTS RZEVNT;
CREATE TABLE RZEVNT (ID integer, Created timestamp, EventType varchar(20), SerialNo integer,
                     Host varchar(100), Description varchar(3000));
INSERT INTO RZEVNT VALUES (1, '2016-03-04 05:06:07', 'HCON01', 11, 'alpha.example', 'connect from 10.0.0.1');
INSERT INTO RZEVNT VALUES (2, '2016-03-05 10:00:00', 'GSES02', 12, 'ALPHA.example', 'session started');
INSERT INTO RZEVNT VALUES (3, '2016-03-06 12:00:00', '*ACT03', 13, 'Beta', 'action run');
INSERT INTO RZEVNT VALUES (4, '2016-03-07 00:00:00', 'HSEC04', 14, 'beta', 'security check');
INSERT INTO RZEVNT VALUES (5, '2016-03-08 08:30:00', 'GCFG05', 15, 'Gamma', 'configuration changed');
INSERT INTO RZEVNT VALUES (6, '2016-03-09 23:59:59', '*GW06', 16, 'gamma', 'gateway up');
INSERT INTO RZEVNT VALUES (7, NULL, 'XCON07', NULL, 'delta', NULL);
INSERT INTO RZEVNT VALUES (8, datetime('now', 'localtime', '-1 days'), 'HSES08', 18, 'recent', 'recent event');
INSERT INTO RZEVNT VALUES (9, datetime('now', 'localtime', '-30 days'), 'GACT09', 19, 'older', 'older event');
INSERT INTO RZEVNT VALUES (10, '2016-03-10 00:00:00', 'HCFG10', 20, 'alpha.example',
                           'long:' || replace(hex(zeroblob(1100)), '00', 'ab'));
INSERT INTO RZEVNT VALUES (11, '2016-03-11 00:00:00', 'GSEC11', 21, 'o''brien', 'quote in host');
