-- The k7's main-window toolbar: the replay of an opened log (play and pause, stop, speed, repeat,
-- position). Source of resources/config/k7layout.db, made by
-- resources/seed/make-databases.py; the settings name the database under [devices/k7] layoutFile.
-- Icon rows are tools by their type name; a "Control" row is a control of the given width.
create table toolbars (id integer primary key, name text, isHorizontal integer, FlagSize integer,
    IconWidth integer, IconHeight integer);
create table items (id integer primary key autoincrement, type text, name text, param1 text, size integer,
    toolbar_id integer);

insert into toolbars values (1, 'Replay on log', 1, 0, 24, 24);

insert into items (type, name, param1, size, toolbar_id) values
    ('Icon', 'Play', '', 0, 1),
    ('Icon', 'Stop', '', 0, 1),
    ('Icon', 'PlaySpeed', '', 0, 1),
    ('Icon', 'Repeat', '', 0, 1),
    ('Control', 'FilePosSlider', '', 200, 1);
