-- The k7's flags: the states of its status bytes as the toolbar flags show them (text and colours by the
-- byte's value; a value without a row shows the default look). Source of resources/config/k7flags.db,
-- made by resources/seed/make-databases.py; the settings name the database under [devices/k7] flagFile.
create table groups (id integer primary key autoincrement, title varchar(32));
create table flags (id integer primary key autoincrement, name varchar(64), title varchar(32),
    autosize tinyint default 0, group_id integer default 1, help_file varchar(255));
create table states (id integer primary key autoincrement, flag_id integer, value tinyint, text varchar(32),
    fgcolor varchar(32), bgcolor varchar(32), fgcolor2 varchar(32), bgcolor2 varchar(32), img varchar(64),
    img2 varchar(64), flash_time_ms integer default 0);

insert into groups (id, title) values (1, 'Engine'), (2, 'Status');

-- The engine byte: bit 0 running, bit 1 cranking, bit 2 after-start enrichment, bit 3 warm-up.
insert into flags (id, name, title, autosize, group_id) values
    (1, 'engine', 'Engine', 0, 1),
    (2, 'status1', 'Status 1', 0, 2),
    (3, 'status2', 'Status 2', 0, 2);
insert into states (flag_id, value, text, fgcolor, bgcolor, flash_time_ms) values
    (1, 0, 'Engine off', '#FFFFFF', '#404040', 0),
    (1, 1, 'Running', '#000000', '#00C000', 0),
    (1, 2, 'Cranking', '#000000', '#FFFF00', 0),
    (1, 3, 'Cranking', '#000000', '#FFFF00', 0),
    (1, 5, 'After-start', '#000000', '#80FF80', 0),
    (1, 9, 'Warm-up', '#000000', '#FFA000', 0),
    (1, 13, 'Warm-up', '#000000', '#FFA000', 0),
    (2, 0, 'OK', '#000000', '#00C000', 0),
    (3, 0, 'OK', '#000000', '#00C000', 0);
