-- a second run finds this done already
ALTER TABLE `fiscal_closure` ADD COLUMN `supplier_id` INT DEFAULT NULL;
-- a second run finds this done already
ALTER TABLE `fiscal_closure` ADD COLUMN `withdrawal` DECIMAL(10, 2);
-- a second run finds this done already
ALTER TABLE `fiscal_closure` ADD COLUMN `residual` DECIMAL(10, 2);
