-- Presence documents name the driver, vehicle and trailer of a stay, which
-- the access reports show, and the detailed report filters events by time.
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `driver_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `vehicle_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `trailer_id` INT DEFAULT NULL;
CREATE INDEX IF NOT EXISTS `access__access_time` ON `access` (`access_time`);
