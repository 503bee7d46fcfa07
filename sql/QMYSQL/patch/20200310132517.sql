ALTER TABLE `item_stock` MODIFY COLUMN `quantity` decimal(10,3) NOT NULL;
