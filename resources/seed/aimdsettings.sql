-- The Zelta display settings: the display modes of the top (3 digits) and bottom (4 digits) displays for
-- configurations without (isaim 0) and with (isaim 1) the AIM type, at most 8 a list; the predefined AIM
-- channels of the custom values editor; the dot positions of each display ("INVALID" rows are not offered).
CREATE TABLE aimmodes (id INTEGER PRIMARY KEY, name TEXT NOT NULL, iscustom INTEGER NOT NULL DEFAULT 0,
    isfixedvar INTEGER NOT NULL DEFAULT 0, isbottom INTEGER NOT NULL, isaim INTEGER NOT NULL);
CREATE TABLE aimchannels (channelname TEXT NOT NULL, channelid INTEGER NOT NULL, a REAL NOT NULL, b REAL NOT NULL,
    conversion TEXT, dottop TEXT, dotbottom TEXT);
CREATE TABLE aimdotposition (title TEXT NOT NULL, value INTEGER NOT NULL, isbottom INTEGER NOT NULL);

-- Top display, no AIM type.
INSERT INTO aimmodes VALUES (1, 'Blank', 0, 0, 0, 0);
INSERT INTO aimmodes VALUES (2, 'Blank.X', 0, 0, 0, 0);
INSERT INTO aimmodes VALUES (3, 'Lambda', 0, 1, 0, 0);
INSERT INTO aimmodes VALUES (4, 'EGT', 0, 1, 0, 0);
INSERT INTO aimmodes VALUES (5, 'ANALOG', 0, 1, 0, 0);
INSERT INTO aimmodes VALUES (6, 'Blank C0', 1, 0, 0, 0);
INSERT INTO aimmodes VALUES (7, 'Blank C1', 1, 0, 0, 0);
INSERT INTO aimmodes VALUES (8, 'Blank C4', 1, 0, 0, 0);
-- Bottom display, no AIM type.
INSERT INTO aimmodes VALUES (11, 'Blank', 0, 0, 1, 0);
INSERT INTO aimmodes VALUES (12, 'Blank.X', 0, 0, 1, 0);
INSERT INTO aimmodes VALUES (13, 'RPM', 0, 1, 1, 0);
INSERT INTO aimmodes VALUES (14, 'Afr', 0, 1, 1, 0);
INSERT INTO aimmodes VALUES (15, 'EGT', 0, 1, 1, 0);
INSERT INTO aimmodes VALUES (16, 'ANALOG', 0, 1, 1, 0);
INSERT INTO aimmodes VALUES (17, 'Blank C2', 1, 0, 1, 0);
INSERT INTO aimmodes VALUES (18, 'Blank C3', 1, 0, 1, 0);
-- Top display, AIM type.
INSERT INTO aimmodes VALUES (21, 'Blank', 0, 0, 0, 1);
INSERT INTO aimmodes VALUES (22, 'Lambda', 0, 1, 0, 1);
INSERT INTO aimmodes VALUES (23, 'EGT', 0, 1, 0, 1);
INSERT INTO aimmodes VALUES (24, 'AIM Lambda', 0, 0, 0, 1);
INSERT INTO aimmodes VALUES (25, 'AIM EGT', 0, 0, 0, 1);
INSERT INTO aimmodes VALUES (26, 'AIM Custom0', 1, 0, 0, 1);
INSERT INTO aimmodes VALUES (27, 'AIM Custom1', 1, 0, 0, 1);
INSERT INTO aimmodes VALUES (28, 'AIM Custom4', 1, 0, 0, 1);
-- Bottom display, AIM type.
INSERT INTO aimmodes VALUES (31, 'Blank', 0, 0, 1, 1);
INSERT INTO aimmodes VALUES (32, 'RPM', 0, 1, 1, 1);
INSERT INTO aimmodes VALUES (33, 'Afr', 0, 1, 1, 1);
INSERT INTO aimmodes VALUES (34, 'AIM RPM', 0, 0, 1, 1);
INSERT INTO aimmodes VALUES (35, 'AIM WHEELSPEED', 0, 0, 1, 1);
INSERT INTO aimmodes VALUES (36, 'AIM MAP', 0, 0, 1, 1);
INSERT INTO aimmodes VALUES (37, 'AIM Custom2', 1, 0, 1, 1);
INSERT INTO aimmodes VALUES (38, 'AIM Custom3', 1, 0, 1, 1);

INSERT INTO aimchannels VALUES ('RPM', 1, 1, 0, 'y = x', 'No Dot', 'No Dot');
INSERT INTO aimchannels VALUES ('Wheel speed', 5, 0.1, 0, 'y = x/10', 'XX.X', 'XXX.X');
INSERT INTO aimchannels VALUES ('MAP', 69, 1, 0, 'y = x', 'No Dot', 'XXX.X');
INSERT INTO aimchannels VALUES ('EGT', 101, 0.1, -100, 'y = x/10 - 100', 'No Dot', 'No Dot');
INSERT INTO aimchannels VALUES ('Lambda', 105, 0.1, 0, 'y = x/1000', 'X.XX', 'X.XXX');
INSERT INTO aimchannels VALUES ('Water temperature', 7, 1, 0, 'y = x', 'No Dot', 'No Dot');
INSERT INTO aimchannels VALUES ('Oil pressure', 9, 0.1, 0, 'y = x/10', 'XX.X', 'XX.XX');

-- The top display's third title stands for code 3 ("No Dot"); its code 2 does not exist.
INSERT INTO aimdotposition VALUES ('XX.X', 0, 0);
INSERT INTO aimdotposition VALUES ('X.XX', 1, 0);
INSERT INTO aimdotposition VALUES ('INVALID', 2, 0);
INSERT INTO aimdotposition VALUES ('No Dot', 3, 0);
INSERT INTO aimdotposition VALUES ('XXX.X', 0, 1);
INSERT INTO aimdotposition VALUES ('XX.XX', 1, 1);
INSERT INTO aimdotposition VALUES ('X.XXX', 2, 1);
INSERT INTO aimdotposition VALUES ('No Dot', 3, 1);
