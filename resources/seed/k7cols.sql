-- The k7's columns-gauge profiles: each a set of symbols shown as columns side by side. Source of
-- resources/config/k7cols.db, made by resources/seed/make-databases.py; the settings name the database
-- under [devices/k7] colsGaugeFile. The profile editor of a columns gauge adds and saves profiles here.
create table profiles (id integer primary key autoincrement, name varchar(64), min_value float,
    max_value float);
create table symbols (id integer primary key autoincrement, profile_id integer, symbol_name varchar(64),
    custom_symbol_title varchar(64), color varchar(32));

insert into profiles (id, name, min_value, max_value) values (1, 'Knock levels', 0, 1020);
insert into symbols (profile_id, symbol_name, custom_symbol_title, color) values
    (1, 'rknock0', 'Cyl 1', '#00A0FF'),
    (1, 'rknock1', 'Cyl 2', '#00A0FF'),
    (1, 'rknock2', 'Cyl 3', '#00A0FF'),
    (1, 'rknock3', 'Cyl 4', '#00A0FF');
