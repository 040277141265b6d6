-- The k7's dashboard for a 16:10 screen: the gauges of the 4:3 one (resources/seed/gauges-1024x768.sql)
-- laid out for 1280 x 800, the width the positions scale from. The top row's graph and the VE table
-- editor take the wider screen; the rows end 152 pixels above the reference bottom, the height the main
-- window's menus, toolbars, status bar and a window manager's title bar take on a 1280 x 800 screen (the
-- larger 16:10 screens scale the rows with their width and keep more room). Source of
-- resources/config/gauges-1280x800.db, made by resources/seed/make-databases.py; the settings name the
-- database under [devices/k7/defaultgaugesfiles] as r_16_10.
CREATE TABLE gauges ( id INTEGER PRIMARY KEY  AUTOINCREMENT  , group_id INTEGER, name VARCHAR(64), type VARCHAR(32), x INTEGER, y INTEGER, width INTEGER, height INTEGER, descriptor VARCHAR(64), theme VARCHAR(32));

INSERT INTO gauges VALUES(1,1,'rpm','QuorGauge',8,8,240,240,'','');
INSERT INTO gauges VALUES(2,1,'map','Digital',256,8,260,130,'','');
INSERT INTO gauges VALUES(3,1,'rpm','Text',256,146,260,102,'','');
INSERT INTO gauges VALUES(4,1,'map','ArcBar',524,8,240,240,'','');
INSERT INTO gauges VALUES(5,1,'rpm','Graph',772,8,500,240,'','');
INSERT INTO gauges VALUES(6,1,'veTable','table',8,256,720,392,'','');
INSERT INTO gauges VALUES(7,1,'rpm','MultiGraph',736,256,536,392,'1','');
