-- The log graph's descriptor profiles of the k7: profile 1, "Sample drive", with one lane per kind of the
-- sample's channels. Source of resources/config/MultiGraphDesc.db, made by
-- resources/seed/make-databases.py; the settings name the database under [devices/k7] multigraphDescFile.
create table profiles (id INTEGER primary key autoincrement, title VARCHAR(255));
create table nodes (id INTEGER primary key autoincrement, title VARCHAR(255), profile_id INTEGER,
    ordernum INTEGER, flagdisplayratio FLOAT);
create table symbols (id INTEGER primary key autoincrement, name VARCHAR(255), color VARCHAR(255),
    type VARCHAR(255), limit_min FLOAT, limit_max FLOAT, overlimitcolor VARCHAR(255),
    customtitle VARCHAR(255), node_id INTEGER, ordernum INTEGER, value_min FLOAT, value_max FLOAT,
    gaugedesc_id INTEGER, scale FLOAT);

insert into profiles (id, title) values (1, 'Sample drive');

insert into nodes (id, title, profile_id, ordernum, flagdisplayratio) values
    (1, 'Engine speed', 1, 0, 0),
    (2, 'Load', 1, 1, 0),
    (3, 'Temperatures', 1, 2, 0),
    (4, 'Battery', 1, 3, 0),
    (5, 'VE', 1, 4, 0),
    (6, 'Knock', 1, 5, 0);

-- The limits are those of the gauges' red ranges: a stretch above them is drawn in the over-limit colour.
insert into symbols (name, color, type, limit_min, limit_max, overlimitcolor, node_id, ordernum) values
    ('rpm', '#FF5A3C', NULL, NULL, 7000, '#FFFFFF', 1, 0),
    ('map', '#3CA0FF', NULL, NULL, 200, '#FFFFFF', 2, 0),
    ('throttle', '#FFD23C', NULL, NULL, NULL, NULL, 2, 1),
    ('coolant', '#FF8C00', NULL, NULL, 115, '#FFFFFF', 3, 0),
    ('mat', '#50DC78', NULL, NULL, NULL, NULL, 3, 1),
    ('batteryVoltage', '#C8C8FF', NULL, 11.5, NULL, '#FFFFFF', 4, 0),
    ('veCurr', '#B478FF', NULL, NULL, NULL, NULL, 5, 0),
    ('rknock0', '#FF3C3C', NULL, NULL, 800, '#FFFFFF', 6, 0),
    ('rknock1', '#FFA03C', NULL, NULL, 800, '#FFFFFF', 6, 1),
    ('rknock2', '#3CFFA0', NULL, NULL, 800, '#FFFFFF', 6, 2),
    ('rknock3', '#3CA0FF', NULL, NULL, 800, '#FFFFFF', 6, 3);
