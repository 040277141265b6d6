-- The k7's differential-gauge profiles: a value against its target, shown as their difference. Source of
-- resources/config/k7diff.db, made by resources/seed/make-databases.py; the settings name the database
-- under [devices/k7] diffGaugeFile. The profile editor of a differential gauge adds and saves profiles
-- here.
create table profiles (id integer primary key autoincrement, name varchar(64), min_value float,
    max_value float);
create table symbols (id integer primary key autoincrement, profile_id integer, symbol_name varchar(64),
    custom_symbol_title varchar(64), color varchar(32));

insert into profiles (id, name, min_value, max_value) values (1, 'Lambda against its target', 0.7, 1.3);
insert into symbols (profile_id, symbol_name, custom_symbol_title, color) values
    (1, 'lambdatarget', 'Target', '#00C000'),
    (1, 'lambda', 'Lambda', '#FF4000');
