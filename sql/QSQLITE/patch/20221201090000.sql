-- Presence documents name the driver, vehicle and trailer of a stay, which
-- the access reports show; the detailed report filters events by time.
ALTER TABLE `document` ADD COLUMN `driver_id` INT DEFAULT NULL;
ALTER TABLE `document` ADD COLUMN `vehicle_id` INT DEFAULT NULL;
ALTER TABLE `document` ADD COLUMN `trailer_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `access__access_time` ON `access` (`access_time`);
