-- The expression library of a fresh installation: the formulas the live VE analyzer and the log statistics
-- tune from ("ve", "boost" in used_by), and the filters that choose the samples worth tuning from. The program
-- keeps the user's own entries beside these; made by resources/seed/make-databases.py, found by the
-- program as "expressiondb.db" in the config folder.
CREATE TABLE expressions (coloring_type INTEGER, expression_name VARCHAR(40), expression TEXT,
    isexpression INTEGER, used_by TEXT);
CREATE TABLE expression_colors (value FLOAT, color VARCHAR(6), coloring_type INTEGER);

-- The VE the engine needed: the VE it ran on, scaled by how far the measured lambda lay from its target.
INSERT INTO expressions VALUES (NULL, 'default_expression', 'veCurr * lambda / lambdatarget', 1, '|ve|');
-- The same against a fixed target of lambda 1, for descriptions without a target channel.
INSERT INTO expressions VALUES (NULL, 've_stoichiometric', 'veCurr * lambda', 1, '|ve|');

-- Samples a tuner would never tune from are left out: a lambda of 0 or outside the wide-band sensor's
-- range (a sensor still warming up reads either), an engine below its running temperature (warm-up
-- enrichment is on), and a closed throttle above idle speed (overrun: fuel cut, the lambda reads air).
INSERT INTO expressions VALUES (NULL, 'default_filter',
    'lambda > 0.7 && lambda < 1.6 && lambdatarget > 0 && coolant > 70 && !(throttle < 2 && rpm > 1500)', 0,
    '|ve|');
-- The same without the temperature condition, for an engine that is tuned while it warms up.
INSERT INTO expressions VALUES (NULL, 'warm_up_filter',
    'lambda > 0.7 && lambda < 1.6 && lambdatarget > 0 && !(throttle < 2 && rpm > 1500)', 0, '|ve|');

-- The boost valve's reference duty is the duty that held the boost target: what the valve ran on while the
-- manifold pressure stood at its target, taken only from those samples (not while the turbo spools up to it
-- or the throttle closes). The valve's duty is read from its raw byte (0 to 255 for 0 to 100 %), which every k7
-- description has, in the table's unit.
INSERT INTO expressions VALUES (NULL, 'boost_reference_duty', 'boost_dc * 0.39215686274509803', 1, '|boost|');
INSERT INTO expressions VALUES (NULL, 'boost_holding_filter',
    'boost_tgt > 100 && map > boost_tgt - 8 && map < boost_tgt + 8', 0, '|boost|');
