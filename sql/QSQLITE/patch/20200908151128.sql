CREATE TABLE IF NOT EXISTS `delivery_type` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `name` VARCHAR(45) NOT NULL COLLATE NOCASE,
  `version` INT DEFAULT NULL
);
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `delivery_date` DATETIME DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `delivery_type_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `delivery_address_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `document` ADD COLUMN `receipt_date` DATETIME DEFAULT NULL;
