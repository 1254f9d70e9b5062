-- The run plan, walked in id order. The main plan checks and decrypts the
-- scenario's protected files, runs its three sections in every iteration
-- (each iteration retries from its own checkpoint), protects the files again,
-- reboots the machine once and finishes. The error plan (after "error_begin")
-- decides on a retry; the fatal plan (after "fatal_begin") protects the files
-- again and closes the run. Rows of scenario 1 (CMP) run only while that
-- scenario is enabled.
INSERT INTO aggregation (id, type, scenario_id) VALUES
  (1, 'checkpoint', 0),
  (2, 'security', 1),
  (3, 'decrypt', 1),
  (4, 'iteration_begin', 0),
  (5, 'checkpoint', 0),
  (6, 'scenario_initialize', 1),
  (7, 'scenario_script', 1),
  (8, 'scenario_verify', 1),
  (9, 'iteration_end', 0),
  (10, 'encrypt', 1),
  (11, 'reboot', 0),
  (12, 'checkpoint', 0),
  (13, 'error_begin', 0),
  (14, 'retry', 0),
  (15, 'fatal_begin', 0),
  (16, 'encrypt', 1),
  (17, 'checkpoint', 0);
