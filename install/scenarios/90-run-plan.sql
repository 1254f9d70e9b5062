-- The run plan, walked in id order. The main plan gathers the system
-- description and applies the benchmark's system configuration; in every
-- iteration it runs each scenario from its own checkpoint (where its retries
-- start): checks and decrypts the scenario's protected files, runs its
-- three sections and protects the files again, so that only the running
-- scenario's files ever lie decrypted (a decrypt protects again whatever
-- another scenario left decrypted, and the files the scenarios share must
-- be protected when the next scenario's digests are checked). Then it puts
-- the machine's configuration back, reboots the machine once and finishes.
-- The error plan (after "error_begin") protects every file again and then
-- decides on a retry: a retry goes on after the failed scenario's
-- checkpoint, whose first rows check and decrypt protected files, so the
-- retried scenario starts from its files as shipped, not from what the
-- failed attempt left of them. The fatal plan (after "fatal_begin")
-- protects every file again, puts the configuration back and closes the
-- run. A row of scenario 1 (PR), 2 (CR) or 3 (RE) runs only while that
-- scenario is enabled.
INSERT INTO aggregation (id, type, scenario_id) VALUES
  (1, 'checkpoint', 0),
  (2, 'systeminfo', 0),
  (3, 'runsystemconfig', 0),
  (4, 'iteration_begin', 0),
  (5, 'checkpoint', 0),
  (6, 'security', 1),
  (7, 'decrypt', 1),
  (8, 'scenario_initialize', 1),
  (9, 'scenario_script', 1),
  (10, 'scenario_verify', 1),
  (11, 'encrypt', 1),
  (12, 'checkpoint', 0),
  (13, 'security', 2),
  (14, 'decrypt', 2),
  (15, 'scenario_initialize', 2),
  (16, 'scenario_script', 2),
  (17, 'scenario_verify', 2),
  (18, 'encrypt', 2),
  (19, 'checkpoint', 0),
  (20, 'security', 3),
  (21, 'decrypt', 3),
  (22, 'scenario_initialize', 3),
  (23, 'scenario_script', 3),
  (24, 'scenario_verify', 3),
  (25, 'encrypt', 3),
  (26, 'iteration_end', 0),
  (27, 'restoresystemconfig', 0),
  (28, 'reboot', 0),
  (29, 'checkpoint', 0),
  (30, 'error_begin', 0),
  (31, 'encrypt', 0),
  (32, 'retry', 0),
  (33, 'fatal_begin', 0),
  (34, 'encrypt', 0),
  (35, 'restoresystemconfig', 0),
  (36, 'checkpoint', 0);
