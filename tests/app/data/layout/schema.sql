create table toolbars (id integer primary key, name text, isHorizontal integer, FlagSize integer, IconWidth integer, IconHeight integer);
create table items (id integer primary key autoincrement, type text, name text, param1 text, size integer, toolbar_id integer);
