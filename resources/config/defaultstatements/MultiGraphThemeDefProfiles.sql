insert into profiles (id, title) values (1, 'Default');
