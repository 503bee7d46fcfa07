-- Presence documents name the driver, vehicle and trailer of a stay, which
-- the access reports show, and the detailed report filters events by time.
ALTER TABLE `document` ADD COLUMN IF NOT EXISTS `driver_id` int(11) DEFAULT NULL, ADD COLUMN IF NOT EXISTS `vehicle_id` int(11) DEFAULT NULL, ADD COLUMN IF NOT EXISTS `trailer_id` int(11) DEFAULT NULL;
ALTER TABLE `access` ADD INDEX IF NOT EXISTS `access__access_time` (`access_time`);
