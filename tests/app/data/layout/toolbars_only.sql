create table toolbars (id integer primary key, name text, isHorizontal integer, FlagSize integer, IconWidth integer, IconHeight integer);
