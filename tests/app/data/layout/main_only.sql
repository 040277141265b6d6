insert into toolbars values (7, 'Main', 1, 0, 20, 20);
