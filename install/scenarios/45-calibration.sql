-- The reference values the scores are made from, measured by scripts/calibrate:
-- a release build's whole run of 5 iterations (after the conditioning
-- pass) on 2026-12-14, on a machine with 8 processors
-- (AMD EPYC); each value is the median over the
-- iterations, so that machine scores about 1000.
--   calibration  milliseconds: a subscenario's runtime, the sum of its operation times
--   energy_cal   watt-hours: a scenario's energy, measured over its script section
--                by the installation's power meter (Responsiveness measures none,
--                its 0 keeps it out of the energy scores)
UPDATE scenario SET calibration = 1620 WHERE scenario_id = 1 AND subscenario_id = 1;
UPDATE scenario SET calibration = 479 WHERE scenario_id = 1 AND subscenario_id = 2;
UPDATE scenario SET calibration = 284 WHERE scenario_id = 1 AND subscenario_id = 3;
UPDATE scenario SET calibration = 1765 WHERE scenario_id = 2 AND subscenario_id = 1;
UPDATE scenario SET calibration = 986 WHERE scenario_id = 2 AND subscenario_id = 2;
UPDATE scenario SET calibration = 1667 WHERE scenario_id = 3 AND subscenario_id = 1;
UPDATE scenario SET calibration = 2458 WHERE scenario_id = 3 AND subscenario_id = 2;
UPDATE scenario SET energy_cal = 0.050954 WHERE scenario_id = 1 AND subscenario_id = 0;
UPDATE scenario SET energy_cal = 0.051351 WHERE scenario_id = 2 AND subscenario_id = 0;
