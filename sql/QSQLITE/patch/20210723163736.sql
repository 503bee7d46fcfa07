CREATE TABLE IF NOT EXISTS `document_graph` (
  `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  `parent_id` BIGINT NOT NULL,
  `child_id` BIGINT DEFAULT NULL,
  `layer` VARCHAR(255) NOT NULL,
  `name` VARCHAR(255) NOT NULL,
  `weight` FLOAT NOT NULL,
  `version` INT NOT NULL,
  CONSTRAINT `document_graph__parent_id_fk` FOREIGN KEY (`parent_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `document_graph__child_id_fk` FOREIGN KEY (`child_id`) REFERENCES `document` (`id`) ON DELETE CASCADE ON UPDATE CASCADE
);
CREATE INDEX IF NOT EXISTS `document_graph__child_id` ON `document_graph` (`child_id`);
CREATE INDEX IF NOT EXISTS `document_graph__parent_id` ON `document_graph` (`parent_id`);
