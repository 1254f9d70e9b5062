-- The run plan, walked in id order. The main plan gathers the system
-- description, applies the benchmark's system configuration, checks and
-- decrypts the scenario's protected files, runs its three sections in every
-- iteration (each iteration retries from its own checkpoint), protects the
-- files again, puts the machine's configuration back, reboots the machine
-- once and finishes. The error plan (after "error_begin") decides on a retry;
-- the fatal plan (after "fatal_begin") protects the files again, puts the
-- configuration back and closes the run. Rows of scenario 1 (CMP) run only
-- while that scenario is enabled.
INSERT INTO aggregation (id, type, scenario_id) VALUES
  (1, 'checkpoint', 0),
  (2, 'systeminfo', 0),
  (3, 'runsystemconfig', 0),
  (4, 'security', 1),
  (5, 'decrypt', 1),
  (6, 'iteration_begin', 0),
  (7, 'checkpoint', 0),
  (8, 'scenario_initialize', 1),
  (9, 'scenario_script', 1),
  (10, 'scenario_verify', 1),
  (11, 'iteration_end', 0),
  (12, 'encrypt', 1),
  (13, 'restoresystemconfig', 0),
  (14, 'reboot', 0),
  (15, 'checkpoint', 0),
  (16, 'error_begin', 0),
  (17, 'retry', 0),
  (18, 'fatal_begin', 0),
  (19, 'encrypt', 1),
  (20, 'restoresystemconfig', 0),
  (21, 'checkpoint', 0);
