-- Global run options (project_id NULL), each with its default. A started
-- project copies every row; at the end of a run the values go back to the
-- defaults. The program never adds a global row, so every option it reads or
-- writes is listed here. Flags are "1"/"0"; numbers are decimal text.

-- iterations of a run, not counting the conditioning pass
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'iteration_count', '1', '1');

-- run one system-conditioning pass before the iterations
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'conditioning_run', '1', '1');

-- let the system process its idle tasks before the run
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'process_idle_task', '0', '0');

-- retries of a failed step (start-up writes its own default)
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'max_retry', '1', '1');

-- seconds to wait before a retry (start-up writes its own default)
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'retry_wait', '0', '0');

-- never restart the machine; reconnect instead
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'no_reboot', '0', '0');

-- leave the machine configuration alone
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'no_auto_config', '0', '0');

-- undo the configuration changes at the end of the run
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'restore_sysconfig', '1', '1');

-- skip gathering the system description
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'no_system_information', '0', '0');

-- cleared when the gathered description lacks minimum information
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'sysinfo_valid', '1', '1');

-- measure energy with a power meter
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'power_test', '0', '0');

-- plug-in library of the meter found
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'power_meter_library', '', '');

-- name the meter reported
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'power_meter_name', '', '');

-- handle the meter reported
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'power_meter_handle', '', '');

-- run on battery until the threshold is reached
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'battery_run', '0', '0');

-- battery charge, in percent, at or below which a battery run is complete
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'battery_threshold', '50', '50');

-- scales the calibration pause after each script
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'idle_multiplier', '1', '1');

-- script runs the whole run makes (written per project)
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'total_scripts', '0', '0');

-- screen size at the start of the run, "W x H"
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'screen_resolution', '', '');

-- the program's arguments the run was started with
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'command_line', '', '');

-- power the machine off when the run ends
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'shutdown', '0', '0');

-- exit the program when the run ends
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'exit_application', '0', '0');

-- results upload: port of the results host
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'upload_port', '443', '443');

-- results upload: file of trusted certificate authorities; empty for the system's
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'upload_ca_file', '', '');

-- results upload: milliseconds to wait for a connection
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'upload_connect_timeout_ms', '30000', '30000');

-- results upload: milliseconds one request may take in all
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'upload_timeout_ms', '120000', '120000');

-- results upload: address whose reachability shows that the machine is online
INSERT INTO settings (project_id, name, value, defvalue) VALUES (NULL, 'upload_probe_address', 'https://www.example.com/', 'https://www.example.com/');
