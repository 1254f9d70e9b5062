-- Responsiveness (RE): how soon programs start and files open. Its scripts
-- (install/workloads/responsiveness) time three starts or openings per
-- operation through the logger's front end. It measures no energy: its
-- energy calibration stays 0, so it counts for the performance scores only.
--   Start-up      311 the picture editor (ImageMagick), 312 the sound editor
--                 (SoX), 313 the PostScript and PDF interpreter (Ghostscript)
--   File opening  321 a picture, 322 a PDF document's first page, 323 a
--                 FLAC recording
-- As for Productivity, opids map to the subscenarios, the scenario row's
-- calibration is the calibration pause, and the reference values are in
-- 45-calibration.sql.
INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled, timeout, calibration, energy_cal, opcount, use_overall) VALUES
  (3, 0, 'RE', 'Responsiveness', 1, 120, 1000, 0, NULL, 1),
  (3, 1, 'RE-S', 'Start-up', 1, NULL, NULL, NULL, 3, 0),
  (3, 2, 'RE-O', 'File opening', 1, NULL, NULL, NULL, 3, 0);

INSERT INTO scenario_opid (scenario_id, subscenario_id, opid) VALUES
  (3, 1, 311), (3, 1, 312), (3, 1, 313),
  (3, 2, 321), (3, 2, 322), (3, 2, 323);

INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, concurrent) VALUES
  (3, 'initialize', 'Prepare files', '%BENCHMARK_DIR%/workloads/responsiveness/prepare.bat', 0, 0),
  (3, 'script', 'Program start-up', '%BENCHMARK_DIR%/workloads/responsiveness/startup.bat', 0, 0),
  (3, 'script', 'File opening', '%BENCHMARK_DIR%/workloads/responsiveness/open.bat', 0, 0),
  (3, 'verify', 'Verify files', '%BENCHMARK_DIR%/workloads/responsiveness/verify.bat', 0, 0);

INSERT INTO scenario_encrypt (scenario_id, path, type, file_status) VALUES
  (3, '%BENCHMARK_DIR%/workloads/common.sh', 'sh', 0),
  (3, '%BENCHMARK_DIR%/workloads/responsiveness/prepare.bat', 'bat', 0),
  (3, '%BENCHMARK_DIR%/workloads/responsiveness/startup.bat', 'bat', 0),
  (3, '%BENCHMARK_DIR%/workloads/responsiveness/open.bat', 'bat', 0),
  (3, '%BENCHMARK_DIR%/workloads/responsiveness/verify.bat', 'bat', 0);
