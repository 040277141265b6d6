-- The k7's dashboard for a 4:3 screen: the start-up group's needle, digital, text, arc and graph gauges
-- in the top row, the VE table editor and the log graph (its lanes from profile 1 of MultiGraphDesc.db)
-- below. Laid out for 1024 x 768, the width the positions scale from; the rows end 152 pixels above the
-- reference bottom, the height the main window's menus, toolbars, status bar and a window manager's title
-- bar take on a 1024 x 768 screen (the larger 4:3 and 5:4 screens scale the rows with their width and keep
-- more room). The digital gauge is half as high as wide, the shape of its face, which it keeps whatever
-- its row says. Source of resources/config/gauges-1024x768.db, made by resources/seed/make-databases.py;
-- the settings name the database under [devices/k7/defaultgaugesfiles] as r_4_3.
CREATE TABLE gauges ( id INTEGER PRIMARY KEY  AUTOINCREMENT  , group_id INTEGER, name VARCHAR(64), type VARCHAR(32), x INTEGER, y INTEGER, width INTEGER, height INTEGER, descriptor VARCHAR(64), theme VARCHAR(32));

INSERT INTO gauges VALUES(1,1,'rpm','QuorGauge',8,8,230,230,'','');
INSERT INTO gauges VALUES(2,1,'map','Digital',246,8,240,120,'','');
INSERT INTO gauges VALUES(3,1,'rpm','Text',246,136,240,102,'','');
INSERT INTO gauges VALUES(4,1,'map','ArcBar',494,8,230,230,'','');
INSERT INTO gauges VALUES(5,1,'rpm','Graph',732,8,284,230,'','');
INSERT INTO gauges VALUES(6,1,'veTable','table',8,246,600,370,'','');
INSERT INTO gauges VALUES(7,1,'rpm','MultiGraph',616,246,400,370,'1','');
