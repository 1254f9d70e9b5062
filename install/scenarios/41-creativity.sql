-- Creativity (CR): picture and sound work. Its scripts
-- (install/workloads/creativity) do real work with Debian's programs and
-- record each timed operation through the logger's front end; the script
-- section's energy is measured through Ampwell's front end.
--   Pictures  211 develop four 1200 x 900 pictures (ImageMagick), 212 a
--             contact sheet of them
--   Sound     221 mix two 20-second tracks with effects (SoX), 222 encode
--             the mix as FLAC, 223 as Ogg Vorbis
-- As for Productivity, opids map to the subscenarios, the scenario row's
-- calibration is the calibration pause, and the reference values are in
-- 45-calibration.sql.
INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled, timeout, calibration, energy_cal, opcount, use_overall) VALUES
  (2, 0, 'CR', 'Creativity', 1, 120, 1000, NULL, NULL, 1),
  (2, 1, 'CR-P', 'Pictures', 1, NULL, NULL, NULL, 2, 0),
  (2, 2, 'CR-S', 'Sound', 1, NULL, NULL, NULL, 3, 0);

INSERT INTO scenario_opid (scenario_id, subscenario_id, opid) VALUES
  (2, 1, 211), (2, 1, 212),
  (2, 2, 221), (2, 2, 222), (2, 2, 223);

INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, concurrent) VALUES
  (2, 'initialize', 'Prepare pictures and sound', '%BENCHMARK_DIR%/workloads/creativity/prepare.bat', 0, 0),
  (2, 'script', 'Pictures', '%BENCHMARK_DIR%/workloads/creativity/pictures.bat', 0, 0),
  (2, 'script', 'Sound', '%BENCHMARK_DIR%/workloads/creativity/sound.bat', 0, 0),
  (2, 'verify', 'Verify pictures and sound', '%BENCHMARK_DIR%/workloads/creativity/verify.bat', 0, 0);

INSERT INTO scenario_encrypt (scenario_id, path, type, file_status) VALUES
  (2, '%BENCHMARK_DIR%/workloads/common.sh', 'sh', 0),
  (2, '%BENCHMARK_DIR%/workloads/creativity/prepare.bat', 'bat', 0),
  (2, '%BENCHMARK_DIR%/workloads/creativity/pictures.bat', 'bat', 0),
  (2, '%BENCHMARK_DIR%/workloads/creativity/sound.bat', 'bat', 0),
  (2, '%BENCHMARK_DIR%/workloads/creativity/verify.bat', 'bat', 0);
