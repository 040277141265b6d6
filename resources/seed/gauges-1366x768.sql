-- The k7's dashboard for a 16:9 screen: the gauges of the 4:3 one (resources/seed/gauges-1024x768.sql)
-- laid out for 1366 x 768, the width the positions scale from. The top row's graph and the VE table
-- editor take the wider screen; the rows end 160 pixels above the reference bottom, the height the main
-- window's menus, toolbars, status bar and a window manager's title bar take on a 1280 x 720 screen,
-- where the rows shrink with the width (the larger 16:9 screens scale them up and keep more room). Source
-- of resources/config/gauges-1366x768.db, made by resources/seed/make-databases.py; the settings name the
-- database under [devices/k7/defaultgaugesfiles] as r_16_9.
CREATE TABLE gauges ( id INTEGER PRIMARY KEY  AUTOINCREMENT  , group_id INTEGER, name VARCHAR(64), type VARCHAR(32), x INTEGER, y INTEGER, width INTEGER, height INTEGER, descriptor VARCHAR(64), theme VARCHAR(32));

INSERT INTO gauges VALUES(1,1,'rpm','QuorGauge',8,8,230,230,'','');
INSERT INTO gauges VALUES(2,1,'map','Digital',246,8,240,120,'','');
INSERT INTO gauges VALUES(3,1,'rpm','Text',246,136,240,102,'','');
INSERT INTO gauges VALUES(4,1,'map','ArcBar',494,8,230,230,'','');
INSERT INTO gauges VALUES(5,1,'rpm','Graph',732,8,626,230,'','');
INSERT INTO gauges VALUES(6,1,'veTable','table',8,246,800,362,'','');
INSERT INTO gauges VALUES(7,1,'rpm','MultiGraph',816,246,542,362,'1','');
