-- Run state. Every key exists from the start and is only ever updated; between
-- runs all values but status are NULL and the status is "newrun".
INSERT INTO state (key, value) VALUES ('status', 'newrun');       -- newrun, completed, unknown, resume, canceled
INSERT INTO state (key, value) VALUES ('project_id', NULL);        -- project of the run in progress
INSERT INTO state (key, value) VALUES ('scenario_id', NULL);       -- scenario being run
INSERT INTO state (key, value) VALUES ('aggregation_id', NULL);    -- current row of the run plan
INSERT INTO state (key, value) VALUES ('current_iteration', NULL); -- 0 is the conditioning pass
INSERT INTO state (key, value) VALUES ('retry_count', NULL);       -- retries made of the current step
INSERT INTO state (key, value) VALUES ('last_checkpoint', NULL);   -- run-plan row to resume from after an error
INSERT INTO state (key, value) VALUES ('script_count', NULL);      -- scripts run so far
INSERT INTO state (key, value) VALUES ('reboot_script_count', NULL); -- script_count when the last reboot was asked for
INSERT INTO state (key, value) VALUES ('first_run', NULL);         -- 1 until the first run-plan row is taken
INSERT INTO state (key, value) VALUES ('is_iteration', NULL);      -- whether the current row belongs to an iteration
INSERT INTO state (key, value) VALUES ('project_progress', NULL);  -- progress of the project, a real number
INSERT INTO state (key, value) VALUES ('reboot_count', NULL);      -- reboots the run has asked for (bounded)
INSERT INTO state (key, value) VALUES ('restore_failures', NULL);  -- ends of the run whose restore of the machine failed (bounded)
INSERT INTO state (key, value) VALUES ('boots_seen', NULL);        -- boots the power journal held when the run's program last took the run up
