-- The demo's first scenario: compression of generated text. Its scripts
-- (install/workloads/compression) do real work and record each timed
-- operation through the logger's front end.
--   101  compress the data with gzip
--   102  SHA-256 digest of the data
--   103  integrity test of the archive
-- Calibration: the scenario is padded to at least 3 s; time-out 120 s.
-- Its one subscenario, the archive work, holds the same operations: a score
-- is the root over a scenario's subscenario scores, so a scenario without
-- one could not be scored.
INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled, timeout, calibration, energy_cal, opcount, use_overall) VALUES
  (1, 0, 'CMP', 'Compression', 1, 120, 3000, NULL, 3, 1),
  (1, 1, 'CMP-A', 'Archive', 1, NULL, 3000, NULL, 3, 0);

INSERT INTO scenario_opid (scenario_id, subscenario_id, opid) VALUES
  (1, 0, 101), (1, 0, 102), (1, 0, 103),
  (1, 1, 101), (1, 1, 102), (1, 1, 103);

-- The checksum runs concurrently with the archive test that follows it.
INSERT INTO scenario_script (scenario_id, script_type, name, executable, background, concurrent) VALUES
  (1, 'initialize', 'Prepare data', '%BENCHMARK_DIR%/workloads/compression/prepare.bat', 0, 0),
  (1, 'script', 'Compress', '%BENCHMARK_DIR%/workloads/compression/compress.bat', 0, 0),
  (1, 'script', 'Checksum', '%BENCHMARK_DIR%/workloads/compression/checksum.bat', 0, 1),
  (1, 'script', 'Test archive', '%BENCHMARK_DIR%/workloads/compression/test_archive.bat', 0, 0),
  (1, 'verify', 'Verify checksum', '%BENCHMARK_DIR%/workloads/compression/verify.bat', 0, 0);

-- The scenario's script files ship protected: the installation builder
-- encrypts each listed file in place with the installation's own pass phrase
-- and salt and stores the digest of its protected form in scenario_hash, so
-- a run checks and decrypts them first and protects them again afterwards.
INSERT INTO scenario_encrypt (scenario_id, path, type, file_status) VALUES
  (1, '%BENCHMARK_DIR%/workloads/compression/common.sh', 'sh', 0),
  (1, '%BENCHMARK_DIR%/workloads/compression/prepare.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/compression/compress.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/compression/checksum.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/compression/test_archive.bat', 'bat', 0),
  (1, '%BENCHMARK_DIR%/workloads/compression/verify.bat', 'bat', 0);
