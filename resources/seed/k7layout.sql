-- The k7's main-window toolbars: the link, input, logging, GPS and configuration tools; the replay of
-- an opened log (play and pause, stop, speed, repeat, position); the button of each gauge group; the flags
-- of the ECU's states (their texts and colours are in k7flags.db), beside which a user adds more. Source
-- of resources/config/k7layout.db, made by
-- resources/seed/make-databases.py; the settings name the database under [devices/k7] layoutFile.
-- Icon rows are tools by their type name; a "Control" row is a control of the given width.
create table toolbars (id integer primary key, name text, isHorizontal integer, FlagSize integer,
    IconWidth integer, IconHeight integer);
create table items (id integer primary key autoincrement, type text, name text, param1 text, size integer,
    toolbar_id integer);

insert into toolbars values (1, 'Replay on log', 1, 0, 24, 24);
insert into toolbars values (2, 'Main', 1, 0, 24, 24);
insert into toolbars values (3, 'Gauge Groups', 1, 0, 24, 24);
insert into toolbars values (4, 'Flags', 1, 0, 24, 24);

insert into items (type, name, param1, size, toolbar_id) values
    ('Icon', 'Play', '', 0, 1),
    ('Icon', 'Stop', '', 0, 1),
    ('Icon', 'PlaySpeed', '', 0, 1),
    ('Icon', 'Repeat', '', 0, 1),
    ('Control', 'FilePosSlider', '', 200, 1),
    ('Icon', 'ECUState', '', 0, 2),
    ('Icon', 'Devices', '', 0, 2),
    ('Icon', 'InputSource', '', 0, 2),
    ('Icon', 'isLogging', '', 0, 2),
    ('Icon', 'isAdvLogging', '', 0, 2),
    ('Icon', 'GPS', '', 0, 2),
    ('Icon', 'ConfigValidate', '', 0, 2),
    ('Icon', 'StaticControl', 'Read', 0, 2),
    ('Icon', 'StaticControl', 'Write', 0, 2),
    ('Icon', 'StaticControl', 'Burn', 0, 2),
    ('Icon', 'EditMode', '', 0, 2),
    ('Icon', 'GaugeGroup', '1', 0, 3),
    ('Flag', 'engine', '', 0, 4);
