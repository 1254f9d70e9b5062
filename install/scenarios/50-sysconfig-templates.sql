-- System-configuration templates of the demo benchmark: what a run changes
-- on the machine before its workloads and puts back afterwards. Every entry
-- names a setting, service or task that the emulated machine has.
INSERT INTO sysconfig (id, project_id, name, description, priority, status, os, precond, precond_desc, restore) VALUES
  (1, NULL, 'PowerScheme', 'Use the benchmark''s own power scheme', 'Required', 1, '', '', '', 1),
  (2, NULL, 'DisplayAlwaysOn', 'Keep the display on while on mains power', 'Required', 1, '', '', '', 1),
  (3, NULL, 'DisableErrorReporting', 'Turn Windows error reporting off', 'Recommended', 1, '', '', '', 1),
  (4, NULL, 'DisableWindowsUpdate', 'Keep Windows Update from starting', 'Recommended', 1, '', '', '', 1),
  (5, NULL, 'DisableScheduledDefrag', 'Stop scheduled defragmentation', 'Recommended', 1, '', '', '', 1),
  (6, NULL, 'EnableDarkMode', 'Switch Windows and apps to dark mode', 'Optional', 0, '10.0', '', '', 0);

INSERT INTO sysconfig_powerplan (sysconfig_id, sysconfig_name, powerplan_desc, power_source, setting_guid,
                                 subsetting_guid, new_value, mode) VALUES
  (2, 'DisplayAlwaysOn', 'Turn off the display after (seconds; 0 never)', 'AC',
   '{7516B95F-F776-4464-8C53-06167F40CC99}', '{3C0BC021-C8A8-4E07-A973-6B14CBCB2B7E}', '0', 'write_new'),
  (2, 'DisplayAlwaysOn', 'Sleep after (seconds; 0 never)', 'AC',
   '{238C9FA8-0AAD-41ED-83F4-97BE242C8F20}', '{29F6C1DB-86DA-48C5-9FDB-F2B67B1F44DA}', '0', 'write_new');

INSERT INTO sysconfig_registrykeys (sysconfig_id, sysconfig_name, is_regkey, hkey, key_name, value_name, new_value,
                                    value_type, operation) VALUES
  (3, 'DisableErrorReporting', 0, 'HKEY_LOCAL_MACHINE', 'SOFTWARE\Microsoft\Windows\Windows Error Reporting',
   'Disabled', '1', 'REG_DWORD', 'add_modify'),
  (3, 'DisableErrorReporting', 0, 'HKEY_LOCAL_MACHINE', 'SOFTWARE\Microsoft\Windows\Windows Error Reporting',
   'DontShowUI', '1', 'REG_DWORD', 'add_modify');

INSERT INTO sysconfig_services (sysconfig_id, sysconfig_name, service_name, service_full_name, service_desc,
                                startup_type, service_status) VALUES
  (4, 'DisableWindowsUpdate', 'wuauserv', 'Windows Update', 'Detects, downloads and installs updates',
   'SERVICE_DISABLED', 'SERVICE_STOPPED');

INSERT INTO sysconfig_tasks (sysconfig_id, sysconfig_name, folder_path, task_name, task_desc, new_state) VALUES
  (5, 'DisableScheduledDefrag', '\Microsoft\Windows\Defrag', 'ScheduledDefrag', 'Optimizes local storage drives',
   'TASK_DISABLED');
