ALTER TABLE `item_barcode` MODIFY COLUMN `barcode` varchar(255) NOT NULL, MODIFY COLUMN `quantity` decimal(10,3) NOT NULL DEFAULT '1.000';
