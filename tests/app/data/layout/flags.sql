insert into toolbars values (1, 'Flags', 1, 0, -1, 20);
insert into toolbars values (2, 'Main', 1, 0, -1, 16);
insert into items (type, name, param1, size, toolbar_id) values ('Flag', 'rpm', '', 0, 1);
insert into items (type, name, param1, size, toolbar_id) values ('Flag', 'clt', '', 0, 1);
insert into items (type, name, param1, size, toolbar_id) values ('Icon', 'Unused', '', 0, 2);
