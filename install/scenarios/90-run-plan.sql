-- The run plan, walked in id order. The main plan initialises, then runs the
-- scenario's three sections in every iteration (each iteration retries from
-- its own checkpoint), reboots the machine once and finishes. The error plan
-- (after "error_begin") decides on a retry; the fatal plan (after
-- "fatal_begin") closes the run. Rows of scenario 1 (CMP) run only while
-- that scenario is enabled.
INSERT INTO aggregation (id, type, scenario_id) VALUES
  (1, 'checkpoint', 0),
  (2, 'iteration_begin', 0),
  (3, 'checkpoint', 0),
  (4, 'scenario_initialize', 1),
  (5, 'scenario_script', 1),
  (6, 'scenario_verify', 1),
  (7, 'iteration_end', 0),
  (8, 'reboot', 0),
  (9, 'checkpoint', 0),
  (10, 'error_begin', 0),
  (11, 'retry', 0),
  (12, 'fatal_begin', 0),
  (13, 'checkpoint', 0);
