-- Gauge descriptors of the k7: how each realtime symbol of the shipped description is drawn (scale,
-- divisions, dial angles, text sizes and places, coloured ranges). Source of resources/config/k7desc.db,
-- made by resources/seed/make-databases.py; the settings name the database under [devices/k7] descriptorFile.
-- Text sizes and the scale-number radius are fractions of the dial's outer radius; "Pos" values are
-- percent of its inner radius at an angle counted from straight down. Range colours name the colours
-- that every shipped widget theme defines.
create table descriptors (id integer primary key autoincrement, name text unique, type text,
    numformat text, unit text, Lo float, Hi float, MajorDiv integer, MinorDiv integer, scale integer,
    StartAngle integer, EndAngle integer, VD integer, LD integer, TickTextRadius float,
    TickTextHeight float, TitleAngle integer, TitlePos integer, TitleTextHeight float,
    UnitAngle integer, UnitPos integer, UnitTextHeight float, ValueAngle integer, ValuePos integer,
    ValueTextHeight float, TitleTextHeightDigi float);
create table colored_areas (id integer primary key autoincrement, min float, max float, colorname text,
    desc_id integer);
create index colored_areas_desc_id on colored_areas (desc_id);
create table symbolgroups (id integer primary key, title text);
create table symbols (id integer primary key, name text unique, type text, title text, group_id integer);

insert into descriptors (name, type, numformat, unit, Lo, Hi, MajorDiv, MinorDiv, scale, StartAngle,
    EndAngle, VD, LD, TickTextRadius, TickTextHeight, TitleAngle, TitlePos, TitleTextHeight, UnitAngle,
    UnitPos, UnitTextHeight, ValueAngle, ValuePos, ValueTextHeight, TitleTextHeightDigi) values
    ('Engine speed', 'rpm', '%.0f', 'rpm', 0, 9000, 9, 5, 1000, 135, 405, 0, 0, 0.62, 0.11,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('Manifold pressure', 'pressure', '%.1f', 'kPa', 0, 250, 5, 5, 1, 135, 405, 1, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('Knock level', 'knock', '%.0f', '', 0, 1000, 5, 4, 1, 135, 405, 0, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('Throttle position', 'throttle', '%.0f', '%', 0, 100, 5, 4, 1, 135, 405, 0, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('Temperature', 'temperature', '%.0f', 'C', -40, 140, 6, 3, 1, 135, 405, 0, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('Battery voltage', 'voltage', '%.1f', 'V', 8, 16, 8, 2, 1, 135, 405, 1, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('Volumetric efficiency', 've', '%.0f', '%', 0, 150, 6, 5, 1, 135, 405, 0, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    -- The dials of the calibration and lock windows, which ask for them by name.
    ('adc255Gauge', 'adc255', '%.0f', 'ADC', 0, 255, 5, 5, 1, 135, 405, 0, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('wbo2Cal', 'oxygen', '%.1f', '%', 0, 25, 5, 5, 1, 135, 405, 1, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('sparkGauge', 'spark', '%.1f', 'deg', -10, 50, 6, 5, 1, 135, 405, 1, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12),
    ('iacDCGauge', 'iacdc', '%.0f', '%', 0, 100, 5, 4, 1, 135, 405, 0, 0, 0.62, 0.1,
        180, 35, 0.07, 0, 30, 0.07, 0, 60, 0.12, 0.12);

insert into colored_areas (min, max, colorname, desc_id) values
    (7000, 8000, 'warning', 1),
    (8000, 9000, 'danger', 1),
    (200, 250, 'danger', 2),
    (600, 800, 'warning', 3),
    (800, 1000, 'danger', 3),
    (100, 115, 'warning', 5),
    (115, 140, 'danger', 5),
    (8, 11.5, 'warning', 6),
    (15, 16, 'warning', 6);

insert into symbolgroups (id, title) values (1, 'Engine'), (2, 'Knock'), (3, 'Calibration and locks');

insert into symbols (name, type, title, group_id) values
    ('rpm', 'rpm', 'Engine speed', 1),
    ('map', 'pressure', 'Manifold pressure', 1),
    ('throttle', 'throttle', 'Throttle position', 1),
    ('coolant', 'temperature', 'Coolant temperature', 1),
    ('mat', 'temperature', 'Intake air temperature', 1),
    ('batteryVoltage', 'voltage', 'Battery voltage', 1),
    ('veCurr', 've', 'Current VE', 1),
    ('rknock0', 'knock', 'Knock cylinder 1', 2),
    ('rknock1', 'knock', 'Knock cylinder 2', 2),
    ('rknock2', 'knock', 'Knock cylinder 3', 2),
    ('rknock3', 'knock', 'Knock cylinder 4', 2),
    ('tpsADC', 'adc255', 'Throttle sensor reading', 3),
    ('stallO2', 'oxygen', 'Oxygen in free air', 3),
    ('spark', 'spark', 'Ignition advance', 3),
    ('idleDC', 'iacdc', 'Idle valve duty cycle', 3);
