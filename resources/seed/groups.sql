-- The k7's gauge groups: the start-up group "Main", shown at every start (log, configuration file or
-- ECU) inside the main window. Source of resources/config/groups.db, made by
-- resources/seed/make-databases.py; the settings name the database under [devices/k7] groupFile.
CREATE TABLE groups ( id INTEGER PRIMARY KEY  AUTOINCREMENT  , name VARCHAR(64), short_name VARCHAR(32), hotkey VARCHAR(16), sticked INTEGER(1) DEFAULT '0', theme VARCHAR(32), show_on_startup INTEGER(1) DEFAULT '0', show_on_startup_offline_cfg INTEGER(1) DEFAULT '0', show_on_startup_online INTEGER(1) DEFAULT '0', floated INTEGER(1) DEFAULT '1', settofocus_gaugeid INTEGER DEFAULT '-1', dont_use_mincorner INTEGER DEFAULT '0');
CREATE TABLE backgrounds ( id INTEGER PRIMARY KEY  AUTOINCREMENT  , group_id INTEGER, filename TEXT, position INTEGER, align INTEGER, enabled INTEGER DEFAULT '1', color VARCHAR(32));
CREATE TABLE multigauge ( id INTEGER PRIMARY KEY  AUTOINCREMENT  , gauge_id INTEGER, type VARCHAR(32), name VARCHAR(32));

INSERT INTO groups VALUES(1,'Main','Main',NULL,0,NULL,1,1,1,0,-1,0);
