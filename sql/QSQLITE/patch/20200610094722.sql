-- a second run finds this done already
ALTER TABLE `contact` ADD COLUMN `subject_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `contact` ADD COLUMN `approval_number` VARCHAR(45) DEFAULT NULL;
