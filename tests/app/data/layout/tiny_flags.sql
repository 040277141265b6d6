insert into toolbars values (1, 'Flags', 0, 20, 0, 0);
insert into toolbars values (2, 'Main', 1, 0, -1, 16);
insert into toolbars values (3, 'Zero width', 1, 0, NULL, 30);
insert into items (type, name, param1, size, toolbar_id) values ('Flag', 'rpm', '', 0, 1);
