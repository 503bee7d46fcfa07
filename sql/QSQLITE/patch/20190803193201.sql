-- a second run finds this done already
ALTER TABLE `subject` ADD COLUMN `type_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `subject` ADD COLUMN `type` VARCHAR(45) DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `subject` ADD COLUMN `status` VARCHAR(45) DEFAULT 'aktivan';
-- a second run finds the column gone
ALTER TABLE `subject` DROP COLUMN `flags`;
