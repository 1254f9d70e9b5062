-- Productivity (PR): office work. Its scripts (install/workloads/productivity)
-- do real work with Debian's programs and record each timed operation
-- through the logger's front end; the script section's energy is measured
-- through Ampwell's front end, from the first script's start to the last
-- script's end.
--   Documents    111 typeset a 40-section report (groff), 112 make it a PDF
--                (Ghostscript), 113 extract its text (pdftotext)
--   Spreadsheet  121 sort a ledger of 120,000 bookings, 122 total each account
--   Archive      131 gzip 10 MB of text, 132 its SHA-256 digest (alongside),
--                133 test the archive
-- Opids map to the subscenarios only: the scenario's score is the geometric
-- mean of theirs. The scenario row's calibration is the least time a section
-- lasts (the calibration pause) and the scenario's share of the progress;
-- see 45-calibration.sql for the reference values the scores come from.
INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled, timeout, calibration, energy_cal, opcount, use_overall) VALUES
  (1, 0, 'PR', 'Productivity', 1, 120, 1000, NULL, NULL, 1),
  (1, 1, 'PR-D', 'Documents', 1, NULL, NULL, NULL, 3, 0),
  (1, 2, 'PR-S', 'Spreadsheet', 1, NULL, NULL, NULL, 2, 0),
  (1, 3, 'PR-A', 'Archive', 1, NULL, NULL, NULL, 3, 0);

INSERT INTO scenario_opid (scenario_id, subscenario_id, opid) VALUES
  (1, 1, 111), (1, 1, 112), (1, 1, 113),
  (1, 2, 121), (1, 2, 122),
  (1, 3, 131), (1, 3, 132), (1, 3, 133);

-- The compression runs concurrently with the checksum that follows it; the
-- archive test waits for both.
INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, concurrent) VALUES
  (1, 'initialize', 'Prepare documents and data', '%BENCHMARK_DIR%/workloads/productivity/prepare.bat', 0, 0),
  (1, 'script', 'Documents', '%BENCHMARK_DIR%/workloads/productivity/documents.bat', 0, 0),
  (1, 'script', 'Spreadsheet', '%BENCHMARK_DIR%/workloads/productivity/ledger.bat', 0, 0),
  (1, 'script', 'Compress', '%BENCHMARK_DIR%/workloads/productivity/compress.bat', 0, 1),
  (1, 'script', 'Checksum', '%BENCHMARK_DIR%/workloads/productivity/checksum.bat', 0, 0),
  (1, 'script', 'Test archive', '%BENCHMARK_DIR%/workloads/productivity/test_archive.bat', 0, 0),
  (1, 'verify', 'Verify documents and data', '%BENCHMARK_DIR%/workloads/productivity/verify.bat', 0, 0);

-- The scenario's script files ship protected: the installation builder
-- encrypts each listed file in place with the installation's own pass phrase
-- and salt and stores the digest of its protected form in scenario_hash, so
-- a run checks and decrypts them first and protects them again afterwards.
-- The helpers every scenario's scripts share (workloads/common.sh) are
-- listed by each scenario and protected once.
INSERT INTO scenario_encrypt (scenario_id, path, type, file_status) VALUES
  (1, '%BENCHMARK_DIR%/workloads/common.sh', 'sh', 0),
  (1, '%BENCHMARK_DIR%/workloads/productivity/prepare.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/productivity/documents.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/productivity/ledger.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/productivity/compress.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/productivity/checksum.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/productivity/test_archive.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/productivity/verify.bat', 'bat', 0);
