-- The reference values the scores are made from, measured by scripts/calibrate:
-- a release build's whole run of 5 iterations (after the conditioning
-- pass) on 2026-12-14, on a machine with 8 processors
-- (AMD EPYC); each value is the median over the
-- iterations, so that machine scores about 1000.
--   calibration  milliseconds: a subscenario's runtime, the sum of its operation times
--   energy_cal   watt-hours: a scenario's energy, measured over its script section
--                by the installation's power meter (Responsiveness measures none,
--                its 0 keeps it out of the energy scores)
UPDATE scenario SET calibration = 494 WHERE scenario_id = 1 AND subscenario_id = 1;
UPDATE scenario SET calibration = 249 WHERE scenario_id = 1 AND subscenario_id = 2;
UPDATE scenario SET calibration = 167 WHERE scenario_id = 1 AND subscenario_id = 3;
UPDATE scenario SET calibration = 656 WHERE scenario_id = 2 AND subscenario_id = 1;
UPDATE scenario SET calibration = 622 WHERE scenario_id = 2 AND subscenario_id = 2;
UPDATE scenario SET calibration = 458 WHERE scenario_id = 3 AND subscenario_id = 1;
UPDATE scenario SET calibration = 723 WHERE scenario_id = 3 AND subscenario_id = 2;
UPDATE scenario SET energy_cal = 0.006774 WHERE scenario_id = 1 AND subscenario_id = 0;
UPDATE scenario SET energy_cal = 0.006959 WHERE scenario_id = 2 AND subscenario_id = 0;
