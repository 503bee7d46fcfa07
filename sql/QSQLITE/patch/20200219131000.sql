CREATE TABLE IF NOT EXISTS `item_graph` (
  `id` INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  `layer` VARCHAR(45) NOT NULL COLLATE BINARY,
  `parent_id` INT DEFAULT NULL,
  `child_id` INT DEFAULT NULL,
  `name` VARCHAR(255) DEFAULT NULL COLLATE BINARY,
  `weight` FLOAT(0,0) DEFAULT 1,
  `version` INT DEFAULT NULL,
  CONSTRAINT `item_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `item_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `item` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `item_graph__child_id` ON `item_graph` (`child_id` DESC);
CREATE INDEX IF NOT EXISTS `item_graph__parent_id` ON `item_graph` (`parent_id` DESC);
