-- The k7's dashboard for a 4:3 screen: the start-up group's needle, digital, text, arc and graph gauges
-- in the top row, the VE table editor and the log graph (its lanes from profile 1 of MultiGraphDesc.db)
-- below. Source of resources/config/gauges-1024x768.db, made by resources/seed/make-databases.py; the
-- settings name the database under [devices/k7/defaultgaugesfiles].
CREATE TABLE gauges ( id INTEGER PRIMARY KEY  AUTOINCREMENT  , group_id INTEGER, name VARCHAR(64), type VARCHAR(32), x INTEGER, y INTEGER, width INTEGER, height INTEGER, descriptor VARCHAR(64), theme VARCHAR(32));

INSERT INTO gauges VALUES(1,1,'rpm','QuorGauge',8,8,250,250,'','');
INSERT INTO gauges VALUES(2,1,'map','Digital',266,8,240,120,'','');
INSERT INTO gauges VALUES(3,1,'rpm','Text',266,136,240,122,'','');
INSERT INTO gauges VALUES(4,1,'map','ArcBar',514,8,250,250,'','');
INSERT INTO gauges VALUES(5,1,'rpm','Graph',772,8,244,250,'','');
INSERT INTO gauges VALUES(6,1,'veTable','table',8,266,600,420,'','');
INSERT INTO gauges VALUES(7,1,'rpm','MultiGraph',616,266,400,420,'1','');
