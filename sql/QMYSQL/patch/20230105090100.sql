-- Date-times are kept as UTC DATETIME values. TIMESTAMP columns follow the
-- session's time zone, which the driver's automatic reconnect resets to the
-- server's own: as DATETIME they hold UTC whatever the session. Converted in
-- a UTC session, each keeps its moment. Defaults take the UTC time too.
SET time_zone = '+00:00';
ALTER TABLE IF EXISTS `access` MODIFY COLUMN IF EXISTS `access_time` DATETIME NOT NULL DEFAULT UTC_TIMESTAMP();
ALTER TABLE IF EXISTS `file` MODIFY COLUMN IF EXISTS `modified` DATETIME NULL DEFAULT UTC_TIMESTAMP();
ALTER TABLE IF EXISTS `user` MODIFY COLUMN IF EXISTS `created_at` DATETIME NULL DEFAULT NULL, MODIFY COLUMN IF EXISTS `updated_at` DATETIME NULL DEFAULT NULL, MODIFY COLUMN IF EXISTS `email_verified_at` DATETIME NULL DEFAULT NULL;
ALTER TABLE IF EXISTS `payment` MODIFY COLUMN IF EXISTS `due_date` DATETIME NULL DEFAULT UTC_TIMESTAMP();
